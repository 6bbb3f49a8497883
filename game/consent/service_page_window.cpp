/*
 * Fills one shared window and toggles its visibility. Text is set before activation, and each
 * missing reference is skipped on its own, so the remaining parts still update.
 */
#include "game/consent/service_page_window.h"

namespace game {

void ServicePageWindow::open(const std::string& pageTitle, const std::string& text) {
    if (title)
        title->text = "<b>" + pageTitle + "</b>";
    if (body)
        body->text = text;
    if (window)
        window->setActive(true);
}

void ServicePageWindow::close() {
    if (window)
        window->setActive(false);
}

void ServicePageWindow::remapRefs(const engine::RefRemap& remap) {
    remap.remap(window);
    remap.remap(title);
    remap.remap(body);
}

}  // namespace game
