// The language Windows shows the user's menus and dialogs in, as the
// catalogue's: English where it has no texts of that language.
#pragma once

int ui_language();
