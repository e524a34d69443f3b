// The settings dialog's text lookup.
#pragma once

// The translation of message in the catalogue of domain, exactly as dgettext gives it (message itself
// when the catalogue has none). The result belongs to the catalogue or to the caller's literal.
const char* dialogGettext(const char* domain, const char* message);
