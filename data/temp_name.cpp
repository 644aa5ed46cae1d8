/*
 * Builds and recognises the temporary name a save gives its new file: a dot, the start of the base
 * name, a marker, then letters picked by a number. Both directions cut the base through the same
 * helper, so a name made for a long base is still recognised.
 */
#include <algorithm>
#include <cstring>

#include "data/file_write.h"

namespace {

// What a temporary name keeps of base: all of it where the whole name fits,
// else its start, cut before a byte that continues a UTF-8 character.
std::string_view kept_of(std::string_view base) {
    const std::size_t room = TEMP_NAME_SIZE - 1 - 1 - TEMP_MARKER.size() - TEMP_LETTERS;
    if (base.size() <= room) return base;
    // base[size] is the first byte dropped, so while it continues a character the cut moves back.
    // With room 10 and a three-byte character at bytes 9 to 11, the cut falls at 9.
    std::size_t size = room;
    while (size > 0 && (static_cast<unsigned char>(base[size]) & 0xC0) == 0x80) --size;
    return base.substr(0, size);
}

}  // namespace

void make_temp_name(char (&name)[TEMP_NAME_SIZE], std::string_view base, std::uint64_t random) {
    const std::string_view kept = kept_of(base);
    char* at = name;
    *at++ = '.';
    at = std::copy(kept.begin(), kept.end(), at);
    at = std::copy(TEMP_MARKER.begin(), TEMP_MARKER.end(), at);
    for (std::size_t i = 0; i < TEMP_LETTERS; ++i, random /= TEMP_SYMBOLS.size()) {
        *at++ = TEMP_SYMBOLS[random % TEMP_SYMBOLS.size()];
    }
    *at = '\0';
}

bool is_temp_name(std::string_view name, std::string_view base) {
    const std::string_view kept = kept_of(base);
    // The exact length also guarantees that just TEMP_LETTERS characters remain for the last test.
    if (name.size() != 1 + kept.size() + TEMP_MARKER.size() + TEMP_LETTERS || name[0] != '.') return false;
    name.remove_prefix(1);
    if (name.substr(0, kept.size()) != kept) return false;
    name.remove_prefix(kept.size());
    if (name.substr(0, TEMP_MARKER.size()) != TEMP_MARKER) return false;
    name.remove_prefix(TEMP_MARKER.size());
    return std::all_of(name.begin(), name.end(), [](char c) { return TEMP_SYMBOLS.find(c) != std::string_view::npos; });
}
