// Channels in the project file: the channel list FORM 'chll' of an element (one 'chnl' entry per
// channel with its header and packed curve bodies), the channel bodies alone ('sngl', 'cord', 'colr')
// that older files kept under per-channel tags, and the standalone channel FORM with explicit curve
// bodies that texture maps, materials and rotoscope records use for their own channel trees.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// Nothing when the element has no channel list.
void Prj_WriteChannelList(Strm_Stream& stream, NodeHeader* element);
// Reads a 'chll' body: stored channels update the element's channels of the same id (their flag word
// and curves) or are made and inserted; other chunks are skipped.
void Prj_ReadChannelList(Strm_Stream& stream, int64_t size, NodeHeader* element);
void Prj_WriteChannelListEntry(Strm_Stream& stream, ChannelRecord* channel);
void Prj_ReadChannelListEntry(Strm_Stream& stream, int64_t size, NodeHeader* element);

// The FORM 'sngl', 'cord' or 'colr' of a channel; nothing for a folder or null.
void Prj_WriteChannelBody(Strm_Stream& stream, ChannelRecord* channel);
void Prj_WriteScalarChannelBody(Strm_Stream& stream, ChannelRecord* channel);
void Prj_WriteVectorChannelBody(Strm_Stream& stream, ChannelRecord* channel);
void Prj_WriteColourChannelBody(Strm_Stream& stream, ChannelRecord* channel);
// Reads a body into an existing channel, then applies the old-version fixes (fix: the caller's
// old-file correction flag, which switches the velocity curve on in files of version 2 or older).
// A null channel or a folder leaves the body to be skipped.
void Prj_ReadChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel, bool fix);
void Prj_ReadScalarChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel);
void Prj_ReadVectorChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel);
void Prj_ReadColourChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel);

// The standalone channel FORM (callers pass 'chnl'); nothing for a null channel. The reader adds the
// channel to the list whose head the caller passes (an empty list gets it as its head).
void Prj_WriteChannelChunk(Strm_Stream& stream, uint32_t formType, ChannelRecord* channel);
void Prj_ReadChannelChunk(Strm_Stream& stream, int64_t size, ChannelRecord** listHead);
