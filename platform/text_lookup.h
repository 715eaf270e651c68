#pragma once
#include <string>
#include <string_view>

namespace pl {

// Resolves a language key to its display text (UTF-8). The language file reader implements it;
// core code that composes texts (default profile names, assignment texts) only sees this.
class ITextLookup {
public:
    virtual ~ITextLookup() = default;
    virtual std::string GetText(std::string_view key) const = 0;
};

} // namespace pl
