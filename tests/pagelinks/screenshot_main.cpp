// pagelinks_screenshot OUTPUT.png ADDRESS: opens the window on the address, runs it once, and
// writes a picture of the window.
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>

#include <iostream>

#include "../forms/gtk_test_support.h"
#include "pagelinks/form1.h"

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
    std::cerr << "usage: pagelinks_screenshot OUTPUT.png ADDRESS\n";
    return 2;
  }
  Glib::set_application_name("pagelinks");
  auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.screenshot");
  pagelinks::TForm1 form(argv[2]);
  form.present();
  gtk_testing::RunUntil([&] { return form.get_mapped(); });
  form.Button1Click();
  // Let the result lay out and draw.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  gtk_testing::RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  if (!SaveWindowPicture(form, argv[1])) {
    std::cerr << "pagelinks_screenshot: cannot render the window\n";
    return 1;
  }
  return 0;
}
