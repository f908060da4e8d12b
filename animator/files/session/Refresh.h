// Bringing the windows, palettes and time display in line with a project just read or made, and the
// default views of a new project.
#pragma once

// Shows every project window and palette whose refresh-pending flag is set (clearing the flag), sets the
// number format from the project's decimals, keeps the current time inside the project's range and
// posts the notifications that redraw the views, dialogs and layout.
void Prj_RefreshAfterLoad();
// Puts the project windows in their default places, flags the 3D views to be shown (the layout window
// and the project window stay as they are) and refreshes. Placing the camera and the light by the views
// waits for views that keep view states: the two flags are taken and nothing is placed.
void Prj_ResetViews(bool placeCamera, bool placeLight);
