/*
 * Implements a variant that holds nothing, a scalar, a string, a list or a map, with _type
 * deciding which member may be read. Scalars share a union, while lists and maps sit behind owning
 * pointers, so a copy is deep and a move just passes the pointers on. The const accessors convert
 * leniently and fall back to zero, false or empty on a mismatch. The non-const container accessors
 * instead turn the value into the container asked for.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// Gives the const accessors something to return by reference when the type does not match; the
// static outlives the call.
const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}
const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

// Converts a double to int without undefined behaviour on NaN or out-of-range values.
int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast, since casting an out-of-range double is undefined.
    // 3e9 gives 2147483647.
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double parseDouble(const std::string& s) {
    if (s.empty()) return 0.0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // No digits consumed means no number, which gives 0. Trailing text is ignored, so "12px" gives
    // 12.
    return (end == s.c_str()) ? 0.0 : v;
}

}  // namespace

Value::Value() : _int(0) {}
Value::Value(bool v) : _type(Type::Bool), _bool(v) {}
Value::Value(int v) : _type(Type::Int), _int(v) {}
// Floats widen to double, so 0.1f is kept as about 0.10000000149 and does not compare equal to a
// Value made from 0.1.
Value::Value(float v) : _type(Type::Double), _double(v) {}
Value::Value(double v) : _type(Type::Double), _double(v) {}
// A null pointer becomes an empty string, not a Null value.
Value::Value(const char* v) : _type(Type::String), _int(0), _string(v ? v : "") {}
Value::Value(std::string v) : _type(Type::String), _int(0), _string(std::move(v)) {}
Value::Value(ValueVector v)
    : _type(Type::Vector), _int(0), _vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v)
    : _type(Type::Map), _int(0), _map(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(const Value& other) : _int(0) {
    copyFrom(other);
}
Value::Value(Value&& other) noexcept : _int(0) {
    *this = std::move(other);
}
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is finished before this value changes, so a failed allocation leaves it intact,
        // and assigning an element of its own list or map works.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}
Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    copyScalar(other);
    _string = std::move(other._string);
    _vector = std::move(other._vector);
    _map = std::move(other._map);
    // The source has given up its containers, so its type must change too: a Vector or Map type
    // with a null pointer would be dereferenced by the accessors.
    other._type = Type::Null;
    return *this;
}
Value::~Value() = default;

void Value::copyScalar(const Value& other) {
    _type = other._type;
    switch (_type) {
        case Type::Bool:
            _bool = other._bool;
            break;
        case Type::Int:
            _int = other._int;
            break;
        case Type::Double:
            _double = other._double;
            break;
        case Type::Null:
        case Type::String:
        case Type::Vector:
        case Type::Map:
            _int = 0;  // the union is unused: never read a member it does not hold
            break;
    }
}

// Used on a newly constructed value, so there are no old contents to clear. Copying a container
// copies its elements, which come back through here for each nested level.
void Value::copyFrom(const Value& other) {
    copyScalar(other);
    switch (_type) {
        case Type::String:
            _string = other._string;
            break;
        case Type::Vector:
            _vector = std::make_unique<ValueVector>(*other._vector);
            break;
        case Type::Map:
            _map = std::make_unique<ValueMap>(*other._map);
            break;
        case Type::Null:
        case Type::Bool:
        case Type::Int:
        case Type::Double:
            break;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::Bool:
            return _bool;
        case Type::Int:
            return _int != 0;
        case Type::Double:
            return _double != 0.0;
        case Type::String:
            // Just these exact spellings count as true; "TRUE" and "2" give false.
            return _string == "true" || _string == "1" || _string == "yes";
        default:
            return false;
    }
}

// Fractions are cut toward zero: "3.9" gives 3 and -2.5 gives -2.
int Value::asInt() const {
    // An int is exact; every other kind goes through its double.
    return _type == Type::Int ? _int : saturatingInt(asDouble());
}

double Value::asDouble() const {
    switch (_type) {
        case Type::Bool:
            return _bool ? 1.0 : 0.0;
        case Type::Int:
            return _int;
        case Type::Double:
            return _double;
        case Type::String:
            return parseDouble(_string);
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

std::string Value::asString() const {
    char buffer[64];
    switch (_type) {
        case Type::Bool:
            return _bool ? "true" : "false";
        case Type::Int:
            return std::to_string(_int);
        case Type::Double:
            // 17 significant digits are enough to read the same double back, at the price of
            // longer text: 0.1 becomes 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", _double);
            return buffer;
        case Type::String:
            return _string;
        default:
            return {};
    }
}

const ValueVector& Value::asValueVector() const {
    return _type == Type::Vector ? *_vector : emptyVector();
}
const ValueMap& Value::asValueMap() const {
    return _type == Type::Map ? *_map : emptyMap();
}

ValueVector& Value::asValueVector() {
    // A value of another type is replaced by an empty list and its old contents are lost, so check
    // the type first if they matter. The reference returned stays tied to this value's current
    // list.
    if (_type != Type::Vector) *this = Value(ValueVector{});
    return *_vector;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::Map) *this = Value(ValueMap{});
    return *_map;
}

bool Value::operator==(const Value& other) const {
    // Types must match before contents are compared, so Int 1 and Double 1.0 are unequal even
    // though both read as 1.
    if (_type != other._type) return false;
    switch (_type) {
        case Type::Null:
            return true;
        case Type::Bool:
            return _bool == other._bool;
        case Type::Int:
            return _int == other._int;
        case Type::Double:
            return _double == other._double;
        case Type::String:
            return _string == other._string;
        case Type::Vector:
            // Compares the lists element by element, not the pointers, so separate deep copies are
            // equal unless they hold a NaN.
            return *_vector == *other._vector;
        case Type::Map:
            return *_map == *other._map;
    }
    return false;
}

// Tells a missing key, which gives null, from a key that holds a Null value. The pointer leads
// into the map, so it must not be used after the entry is erased.
const Value* findValue(const ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace engine
