// The information a model or flare plug-in gives about itself, made ready for the plug-in information
// dialog: its kind, texts (a '|' in the second, third and fourth texts is a line break) and number, asked
// of a short-lived instance whose host callback answers only what a plug-in may ask while it answers.
#pragma once
#include <cstdint>

#include "animator/app/PlugHost.h"
#include "framework/util/FWString.h"

struct PlugAboutTexts {
    FWStr<255> kind;     // line 1 of list 27005 for flare plug-ins, line 2 for model plug-ins
    FWStr<255> first;    // shown as it comes
    FWStr<255> second;   // with line 6 of list 25103 on a new line when flag bit 31 is set
    FWStr<255> third;
    FWStr<255> fourth;
    int32_t number = 0;
};

// The information instances' host callback: memory, version, creator and capability requests; other known
// requests answer 0, unknown ones 2, wrong sizes 3, and a resize or free of an address the host never
// gave out 3.
int32_t Plug_AboutHostCallback(uint32_t request, int32_t size, void* block);

// Asks the instance for its information and fills the texts; false (texts untouched) when it fails.
bool PlugAbout_Fill(PlugInstance* instance, uint32_t galleryKind, PlugAboutTexts& texts);
// '|' becomes a carriage return (13).
void PlugAbout_LineBreaks(FWString& text);
