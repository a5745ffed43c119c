#pragma once
// A menu item that cycles through sub-items (e.g. sound on / sound off). It shows one
// sub-item at a time, centred in itself. Activation first moves to the next sub-item
// (wrapping round) and then calls the toggle's callback, so the callback reads the new
// index. Pressing and enabling are passed on to the sub-items; their own callbacks are
// never called by the toggle.

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    /// Null and one log line without sub-items or with a null one. Sub-items must have no
    /// parent. Starts at index 0.
    static MenuItemToggle* createWithCallback(MenuCallback callback,
                                              const std::vector<MenuItem*>& items);
    /// Variadic form: `createWithCallback(cb, on, off)`.
    template <class... Items>
    static MenuItemToggle* createWithCallback(MenuCallback callback, MenuItem* first,
                                              Items*... rest) {
        return createWithCallback(std::move(callback), std::vector<MenuItem*>{first, rest...});
    }

    bool initWithCallback(MenuCallback callback, const std::vector<MenuItem*>& items);

    /// Appends a sub-item (null or parented: logged and ignored).
    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return _subItems; }
    size_t getSelectedIndex() const { return _selectedIndex; }
    /// Shows sub-item `index`; an index out of range is logged and ignored.
    void setSelectedIndex(size_t index);
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    /// Also cleans the sub-items that are not shown (they are not children).
    void cleanup() override;

protected:
    MenuItemToggle() = default;
    ~MenuItemToggle() override;

private:
    void showSelected();

    std::vector<RefPtr<MenuItem>> _subItems;
    size_t _selectedIndex = 0;
    MenuItem* _shown = nullptr;  // the sub-item currently added as child
};

}  // namespace engine
