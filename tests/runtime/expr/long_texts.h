// Builders of long and deeply nested filter texts for the expression tests.
#pragma once

#include <string>

namespace longtexts {

// `term` repeated with `sep` between while the text stays within `chars`, then `last`.
inline std::string Chain(const std::string& term, const std::string& sep,
                         const std::string& last, std::size_t chars) {
    std::string text;
    while (text.size() + term.size() + sep.size() + last.size() <= chars)
        text += term + sep;
    return text + last;
}

// `open` repeated `n` times around `inner`, each closed by `close`.
inline std::string Nest(const std::string& open, const std::string& inner,
                        const std::string& close, int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < n; ++i)
        text += close;
    return text;
}

} // namespace longtexts
