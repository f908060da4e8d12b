// The root of the portability library's exceptions: classes ending in X, told apart by their class.
#pragma once

// Carries no message: handlers catch by class, and name() gives the class name as text.
class Env_ExceptionX {
public:
    virtual ~Env_ExceptionX() = default;
    virtual const char* name() const = 0;
};

// A part of the library cannot start on this platform.
class Env_InitX : public Env_ExceptionX {
public:
    const char* name() const override { return "Env_InitX"; }
};
