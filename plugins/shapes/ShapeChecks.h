// The checks the shape settings dialog runs on the parameter block before it accepts the user's values: errors
// refuse the values, warnings only tell. Every failed check is reported, in a fixed order.
#pragma once

#include <cstdint>
#include <functional>

namespace shape {

enum class AlertKind { Error, Warning };   // alert 9000, alert 9004
using AlertFunction = std::function<void(AlertKind, const char* message)>;

// True when the values may be accepted. The kind is the block's kind byte (the dialog stores its kind pop-up
// there before it checks). Each message goes to alert in the order of the checks.
bool CheckShapeParameters(const uint8_t* block, const AlertFunction& alert);

}  // namespace shape
