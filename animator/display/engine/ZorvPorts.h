// Where an engine draws: a rectangle of a window (Zorv_WindowPort, an ordinary view of the window that
// draws nothing itself) or an off-screen image (Zorv_OffscreenPort). Destroying a port does not destroy
// its engine; the owner destroys both.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

namespace Engine3D {

class Zorv_Engine;

class Zorv_EnginePort {
public:
    virtual ~Zorv_EnginePort() = default;

    virtual FWRect GetBounds() const { return portBounds; }
    virtual void SetBounds(const FWRect& rect) { portBounds = rect; }
    void SetEngine(Zorv_Engine* e) { engine = e; }
    Zorv_Engine* GetEngine() const { return engine; }
    // A new drawing context from the port's engine (null without one); the caller deletes it.
    FWDrawContext* NewDrawContext();

    FWRect portBounds;               // in the port window's coordinates; right and bottom exclusive
    Zorv_Engine* engine = nullptr;   // not owned
};

class Zorv_WindowPort : public Zorv_EnginePort, public FWView {
public:
    // Joins the window as a view without a parent; the bounds are the window's content rectangle.
    explicit Zorv_WindowPort(FWWindow* window);
    FWWindow* GetHostWindow() const { return hostWindow; }
    // The port's rectangle and the view's bounds are kept the same.
    FWRect GetBounds() const override { return portBounds; }
    void SetBounds(const FWRect& rect) override {
        portBounds = rect;
        FWView::SetBounds(rect);
    }

private:
    FWWindow* hostWindow;
};

class Zorv_OffscreenPort : public Zorv_EnginePort {
public:
    explicit Zorv_OffscreenPort(ImageBuffer* image);   // bounds: the image's
    ImageBuffer* image;                                // not owned
};

} // namespace Engine3D
