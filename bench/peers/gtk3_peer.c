/* The GTK 3 peer of the demo's window for the start-up bench: an undecorated 375 x 344 window
 * with a label, a label whose text has a shadow (CSS text-shadow) and a button. */
#include <gtk/gtk.h>

static const char* const kStyle =
    ".title { font: bold italic 26px serif; text-shadow: 3px 3px 3px rgba(0,0,0,0.6); }";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 375, 344);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, NULL);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* fixed = gtk_fixed_new();
  GtkWidget* title = gtk_label_new("Here is the Lyth Pack");
  gtk_style_context_add_class(gtk_widget_get_style_context(title), "title");
  gtk_fixed_put(GTK_FIXED(fixed), title, 16, 40);
  gtk_fixed_put(GTK_FIXED(fixed), gtk_label_new("Anti-Aliased"), 16, 120);
  GtkWidget* button = gtk_button_new_with_label("OK");
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_widget_destroy), window);
  gtk_fixed_put(GTK_FIXED(fixed), button, 280, 290);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
