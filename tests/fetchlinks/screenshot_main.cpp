// fetchlinks_screenshot OUTPUT.png ADDRESS: opens the window on the address, runs it once with
// the absolute option ticked, and writes a picture of the window.
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>

#include <iostream>

#include "../forms/gtk_test_support.h"
#include "fetchlinks/form1.h"

namespace {

bool SaveWindowPicture(Gtk::Window& window, const char* path) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    saved = gdk_texture_save_to_png(texture, path);
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fetchlinks_screenshot OUTPUT.png ADDRESS\n";
    return 2;
  }
  Glib::set_application_name("fetchlinks");
  auto application = gtk_testing::StartGtk("org.linklisters.fetchlinks.screenshot");
  fetchlinks::TForm1 form(argv[2]);
  form.present();
  gtk_testing::RunUntil([&] { return form.get_mapped(); });
  form.CheckBox1.set_active(true);
  form.Button1Click();
  // Let the result lay out and draw.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  gtk_testing::RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  if (!SaveWindowPicture(form, argv[1])) {
    std::cerr << "fetchlinks_screenshot: cannot render the window\n";
    return 1;
  }
  return 0;
}
