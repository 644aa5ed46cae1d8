// Where the language of the messages comes from on each system: the locale's
// variables, as gettext reads them; on Windows, where none is set, the user's
// display language; in the web page, the page's choice.
#pragma once

// Chooses the language of the texts (use_message_language) from the user's settings.
void use_locale_language();
