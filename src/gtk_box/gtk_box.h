// The message box plug-in, libpindrel-gtk.so: what it exports, for the module and its loader alike.
#pragma once

extern "C" {

/// Shows `text` (UTF-8) under the caption `caption` with one OK button and no image, and returns 1
/// once it is closed; returns 0 at once when no display can be opened.
int pindrel_show_message_box(const char* caption, const char* text);
}
