// The model-format library's exceptions: a file that breaks its format, and a model a format cannot hold.
#pragma once
#include <string>

// Root of the library's exceptions; thrown by value, caught by reference.
class Glo_ExceptionX {
public:
    virtual ~Glo_ExceptionX() = 0;
    // The text to show; empty when none was given.
    virtual const char* GetText() const = 0;
};

// An input file breaks its format. Keeps its own copy of the text; a null text keeps none (the
// accessor then answers null).
class Glo_FormatErrorX : public Glo_ExceptionX {
public:
    explicit Glo_FormatErrorX(const char* text);
    Glo_FormatErrorX(const Glo_FormatErrorX& other);
    Glo_FormatErrorX& operator=(const Glo_FormatErrorX& other);
    ~Glo_FormatErrorX() override;
    const char* GetErrorText() const { return text; }
    const char* GetText() const override { return text ? text : ""; }

private:
    char* text = nullptr;
};

// The model cannot be written in the format. A null text reads back as an empty text.
class Glo_FormatCantSupportX : public Glo_ExceptionX {
public:
    explicit Glo_FormatCantSupportX(const char* text) : text(text ? text : "") {}
    const char* GetErrorText() const { return text.c_str(); }
    const char* GetText() const override { return text.c_str(); }

private:
    std::string text;
};
