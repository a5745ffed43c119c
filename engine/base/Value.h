#pragma once
// A small variant for event data and parsed files (plist, TMX properties, settings).
// Reading a value as another kind converts where it is obvious (numbers <-> numbers,
// numbers <-> numeric strings, "true"/"false"); anything else yields the kind's zero.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map };

    Value();
    Value(bool v);
    Value(int v);
    Value(long long v) = delete;  // ints only: wider numbers go through double or a string
    Value(float v);
    Value(double v);
    Value(const char* v);
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isNumber() const { return _type == Type::Int || _type == Type::Double; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    /// The held vector/map, or a shared empty one when this is another kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    /// Mutable access; turns this value into an empty vector/map first if it is another kind.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;

private:
    /// Takes the kind and the number or flag; what the kind owns is left to the caller.
    void copyScalar(const Value& other);
    void copyFrom(const Value& other);

    Type _type = Type::Null;
    union {
        bool _bool;
        int _int;
        double _double;
    };
    std::string _string;
    std::unique_ptr<ValueVector> _vector;
    std::unique_ptr<ValueMap> _map;
};

/// Looks up `key`; returns null when absent.
const Value* findValue(const ValueMap& map, const std::string& key);

}  // namespace engine
