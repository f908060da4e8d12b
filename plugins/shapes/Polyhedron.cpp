// Uniform polyhedron reader of the shape plug-in.
#include "plugins/shapes/Polyhedron.h"

#include "plugins/shapes/HostBinding.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace shape {

namespace {

constexpr size_t kStickHeaderBytes = 23;   // the stick section's header line with its line end
constexpr size_t kLongestHeaderLine = 255;

// A cursor over the text that never leaves it: a read past the end fails and leaves the cursor at the end.
class Cursor {
public:
    Cursor(const char* text, size_t size) : text_(text), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    bool Skip(size_t n) {
        if (size_ - at_ < n) {
            at_ = size_;
            return false;
        }
        at_ += n;
        return true;
    }
    bool Next(char& c) {
        if (AtEnd()) return false;
        c = text_[at_++];
        return true;
    }
    // A number: the characters up to the next ',' or '>' (the delimiter is taken), then one more character.
    // A number that does not convert is 0; a run that reaches a line end or the end of the text fails.
    bool Number(double& value, char& delimiter) {
        size_t end = at_;
        while (end < size_ && text_[end] != ',' && text_[end] != '>' && text_[end] != '\r') ++end;
        if (end >= size_ || text_[end] == '\r') {
            at_ = size_;
            return false;
        }
        char digits[64];
        size_t n = end - at_ < sizeof digits - 1 ? end - at_ : sizeof digits - 1;
        std::memcpy(digits, text_ + at_, n);
        digits[n] = '\0';
        char* stop = nullptr;
        value = std::strtod(digits, &stop);
        if (stop == digits || !std::isfinite(value)) value = 0.0;
        delimiter = text_[end];
        at_ = end + 1;
        return Skip(1);
    }
    // Three numbers, the last one ending with '>'.
    bool Point(Point3& p) {
        char d1 = 0, d2 = 0, d3 = 0;
        if (!Number(p.x, d1) || !Number(p.y, d2) || !Number(p.z, d3)) return false;
        if (d1 != ',' || d2 != ',' || d3 != '>') {
            at_ = size_;
            return false;
        }
        return true;
    }
    // Reads lines until one equals the header exactly; false when the text ends first.
    bool FindLine(std::string_view header) {
        while (!AtEnd()) {
            size_t end = at_;
            while (end < size_ && text_[end] != '\r') ++end;
            std::string_view line(text_ + at_, end - at_);
            at_ = end < size_ ? end + 1 : size_;
            if (line.size() <= kLongestHeaderLine && line == header) return true;
        }
        return false;
    }

private:
    const char* text_;
    size_t size_;
    size_t at_ = 0;
};

// The first character of the next entry: false at the section's closing "}" or the end of the text.
bool EntryStarts(Cursor& cursor) {
    char c = 0;
    return cursor.Next(c) && c != '}';
}

Point3 Scaled(Point3 p, double scale) { return Point3{p.x * scale, p.y * scale, p.z * scale}; }

}  // namespace

void ReadPolyhedronText(const char* text, size_t size, const PolyhedronSink& sink) {
    if (text == nullptr) return;
    Cursor cursor(text, size);
    if (sink.stick) {
        if (!cursor.Skip(kStickHeaderBytes)) return;
        while (EntryStarts(cursor)) {
            Point3 a{}, b{};
            if (!cursor.Skip(9) || !cursor.Point(a) || !cursor.Skip(1) || !cursor.Point(b) || !cursor.Skip(1) ||
                !cursor.Skip(3))
                return;
            sink.stick(a, b);
        }
    }
    if (sink.ball) {
        if (!cursor.FindLine("#declare BALLS = union{")) return;
        while (EntryStarts(cursor)) {
            Point3 p{};
            if (!cursor.Skip(7) || !cursor.Point(p) || !cursor.Skip(5)) return;
            sink.ball(p);
        }
    }
    if (sink.triangle) {
        if (!cursor.FindLine("#declare FACES = union{")) return;
        while (EntryStarts(cursor)) {
            Point3 p[3]{};
            if (!cursor.Skip(9)) return;
            for (Point3& q : p)
                if (!cursor.Point(q) || !cursor.Skip(1)) return;
            sink.triangle(p[0], p[1], p[2]);
        }
    }
}

int32_t PolyhedronGenerate(uint8_t solid, double scale, uint8_t stickMode, uint8_t ballMode, bool faces) {
    OV_ResourceFile resources = OpenResourcesByName("Morvel Shape OVT");
    if (resources == nullptr || !Host().getResource) {
        CloseResources(resources);
        return kPlugMissingResource;
    }
    int size = 0;
    const void* data = Host().getResource(resources, PlugCode("objc"), 1001 + int(solid), &size);
    char* text = nullptr;
    if (data != nullptr && size > 0) {
        text = static_cast<char*>(HostAllocate(size));
        if (text != nullptr) std::memcpy(text, data, size_t(size));
    }
    if (data != nullptr && Host().releaseResource) Host().releaseResource(const_cast<void*>(data));
    CloseResources(resources);
    if (text == nullptr) return kPlugNoError;

    PolyhedronSink sink;
    if (stickMode >= 1) sink.stick = [scale](Point3 a, Point3 b) { EmitStick(Scaled(a, scale), Scaled(b, scale)); };
    if (ballMode >= 1) sink.ball = [scale](Point3 p) { EmitBall(Scaled(p, scale), p); };
    if (faces) {
        const Colour colour = ParamColour(param::kFaceColour);
        sink.triangle = [scale, colour](Point3 a, Point3 b, Point3 c) {
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (!(length > 0.0) || !std::isfinite(length)) return;   // no direction: no facet
            nx /= length, ny /= length, nz /= length;
            int32_t v[3];
            const Point3 corners[3] = {a, b, c};
            for (int i = 0; i < 3; ++i) {
                Point3 s = Scaled(corners[i], scale);
                v[i] = AddVertexNormal(colour, s.x, s.y, s.z, nx, ny, nz);
            }
            AddFacet(colour, 3, v[0], v[1], v[2], 0);
        };
    }
    ReadPolyhedronText(text, size_t(size), sink);
    HostFree(text);
    return kPlugNoError;
}

}  // namespace shape
