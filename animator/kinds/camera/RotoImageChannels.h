// The channels of a camera's rotoscope images: each image's folder under the camera's image folder 3030
// with its offset, scale, opacity and blur channels, their removal (with undo), their order following
// the image list, key copies between images, and pasting images into a camera.
#pragma once
#include <cstdint>

#include "animator/scene/CameraRecord.h"
#include "framework/util/FWString.h"

inline constexpr int32_t kImageFolderChannel = 3030;

// String 1 (background) or 2 (foreground) of list 25516 with the file's last name; empty without a file.
void RotoImage_ChannelFolderName(const RotoImage* image, FWString& out);
// Defines the folder and its six channels with the image's current values; false (nothing left made)
// when the definition fails.
bool RotoImage_DefineChannels(RotoImage* image, bool removeOldWithUndo);
void RotoImage_RemoveChannels(RotoImage* image, bool withUndo);
void RotoImage_SortChannels(RotoImage* first);
// For each of the six channels both images have, the source's curves go to the destination's channel
// (same kind only). A null list: the source camera's channels.
void RotoImage_CopyChannelKeys(const RotoImage* source, RotoImage* destination, ChannelRecord* sourceChannels);
// The sequence's frame count from the file (0 when it cannot be read).
void RotoImage_RefreshFrameCount(RotoImage* image);
// Copies of the images (their channels new, with the source channels' keys), each recorded for undo.
void Camera_PasteRotoImages(NodeHeader* camera, const RotoImage* images, ChannelRecord* channels, int32_t type);
