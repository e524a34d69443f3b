/*
 * Hands each lookup to libintl's dgettext, leaving the current text domain unchanged.
 */
#include "dialogs/dialog_gettext.h"

#include <libintl.h>

const char* dialogGettext(const char* domain, const char* message) {
    return dgettext(domain, message);
}
