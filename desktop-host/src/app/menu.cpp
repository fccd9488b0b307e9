/*
 * Checks menu items one at a time, then collects their descriptions into a menu, stopping at the
 * first error.
 */
#include "app/menu.h"

#include <algorithm>

namespace qv::host {

Result<MenuItem> MenuItem::create(std::string id, std::string text, bool enabled,
                                  std::optional<std::string> accelerator) {
    if (id.empty()) return Error{"a menu item needs an identifier"};
    if (text.empty()) return Error{"menu item \"" + id + "\" needs a text"};
    return MenuItem(shell::MenuItemSpec{std::move(id), std::move(text), enabled, std::move(accelerator)});
}

Result<Menu> Menu::with_items(const std::vector<MenuItem>& items) {
    Menu menu;
    for (const MenuItem& item : items) {
        const auto& id = item.spec().id;
        // Each id is compared with those already added, so "show", "quit", "show" fails at the
        // third item and no partial menu is returned.
        if (std::any_of(menu.items_.begin(), menu.items_.end(), [&](const auto& s) { return s.id == id; })) {
            return Error{"menu item \"" + id + "\" appears twice"};
        }
        menu.items_.push_back(item.spec());
    }
    return menu;
}

}  // namespace qv::host
