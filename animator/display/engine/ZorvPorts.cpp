// The engine ports.
#include "animator/display/engine/ZorvPorts.h"

#include "animator/display/engine/ZorvEngine.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"

namespace Engine3D {

FWDrawContext* Zorv_EnginePort::NewDrawContext() { return engine ? engine->NewDrawContext(this) : nullptr; }

Zorv_WindowPort::Zorv_WindowPort(FWWindow* window) : hostWindow(window) {
    if (!window) return;
    if (auto* viewWindow = dynamic_cast<FWViewWindow*>(window)) SetWindow(viewWindow);
    FWRect content;
    window->GetContentRect(content);
    SetBounds(content);
}

Zorv_OffscreenPort::Zorv_OffscreenPort(ImageBuffer* target) : image(target) {
    if (image) portBounds = image->bounds;
}

} // namespace Engine3D
