// The message box as a GTK window: a module of its own, loaded only when a box must be shown, so
// that runs without a box never pay for loading GTK.
#include "gtk_box/gtk_box.h"

#include <gtk/gtk.h>

namespace {

// Opens the display, tried a few times: a busy X server now and then drops a connection while
// it is being set up, and one dropped connection must not cost the user the box. A display that
// is not there costs the tries' pauses, a fifth of a second in all.
bool OpenDisplay() {
  constexpr int kTries = 5;
  for (int tried = 1;; ++tried) {
    if (gtk_init_check(nullptr, nullptr)) return true;  // tries the display again after a failure
    if (tried == kTries) return false;
    g_usleep(50 * 1000);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int pindrel_show_message_box(const char* caption,
                                                                    const char* text) {
  static const bool usable = OpenDisplay();
  if (!usable) return 0;
  gchar* valid_caption = g_utf8_make_valid(caption, -1);
  gchar* valid_text = g_utf8_make_valid(text, -1);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_OK, "%s", valid_text);
  gtk_window_set_title(GTK_WINDOW(dialog), valid_caption);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(dialog, 240, -1);  // wide enough for the caption to show whole
  gtk_dialog_run(GTK_DIALOG(dialog));  // OK, Enter, Escape and the close button all end it
  gtk_widget_destroy(dialog);
  // Let the window go before the run goes on, so that boxes never overlap.
  while (gtk_events_pending()) gtk_main_iteration();
  g_free(valid_caption);
  g_free(valid_text);
  return 1;
}
}
