#include "editor/scenario_map.h"

#include <string_view>

#include "data/fields.h"
#include "data/name_text.h"

namespace {

constexpr int PROVINCE_NAME = 0, DAIMYO_NAME = 8;  // field indexes

// Text inside a DOT string, to be drawn as it is: its quotes and backslashes
// escaped, and each & written as the entity &amp;, since a label reads
// entities (a name "&lt;" would be drawn as "<"). Names hold no line ends:
// their control bytes are U+FFFD as text.
std::string dot_quoted(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '&') {
            out += "&amp;";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string node(int r) { return "p" + std::to_string(r + 1); }

bool lists(const scenario_image& image, int from, int to) {
    return stored_links(from, image).find(static_cast<char>('A' + to)) != std::string_view::npos;
}

}  // namespace

std::string scenario_map_dot(const scenario_image& image) {
    std::string dot =
        "digraph scenario {\n"
        "    label=\"Provinces of the scenario: a line links two both ways, a red arrow one way only\";\n"
        "    node [shape=box, style=rounded];\n";
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        const std::string label = std::to_string(r + 1) + " " + name_to_utf8(stored_name(PROVINCE_NAME, r, image)) +
                                  "\n" + name_to_utf8(stored_name(DAIMYO_NAME, r, image));
        std::string escaped = dot_quoted(label);
        for (std::size_t at; (at = escaped.find('\n')) != std::string::npos;) escaped.replace(at, 1, "\\n");
        dot += "    " + node(r) + " [label=" + escaped + "];\n";
    }
    for (int from = 0; from < ENTRY_COUNT; ++from) {
        for (int to = 0; to < ENTRY_COUNT; ++to) {
            if (!lists(image, from, to)) continue;
            const bool mutual = lists(image, to, from) && from != to;
            if (mutual && to < from) continue;  // drawn once, from the lower number
            dot += "    " + node(from) + " -> " + node(to) +
                   (mutual ? " [dir=none];\n" : " [color=red, penwidth=2.5, style=bold];\n");
        }
    }
    return dot + "}\n";
}
