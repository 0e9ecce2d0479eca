/*
 * Fills the hub's locked-item panel from the caller's values and opens it, or only logs when the
 * hub has no such panel.
 */
#include "farm/LockedItemPrompt.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "farm/Farm_UIHandling.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"

namespace qm {

void openLockedItemPrompt(Farm_UIHandling& hub, const std::string& lockBg, const std::string& lock, int unlockLevel,
                          const std::string& name) {
    Node* panel = hub.LockItem_panel;
    if (!panel) {
        logWarn("the farm has no LockItem_panel to say " + name + " opens at level " + std::to_string(unlockLevel));
        return;
    }
    // An empty id leaves the picture the part already had, and a part the panel lacks is skipped,
    // so the prompt still opens.
    for (auto [part, id] : {std::pair{"prompt/lockBg_img", &lockBg}, {"prompt/lockImg", &lock}})
        if (Node* img = scenePart(panel, part); img && img->sprite && !id->empty()) img->sprite->id = *id;
    if (Node* no = scenePart(panel, "prompt/unlockNo")) no->setText("Unlock at level " + std::to_string(unlockLevel));
    if (Node* item = scenePart(panel, "prompt/item_name")) item->setText(name);
    openPrompt(hub, panel);
}

} // namespace qm
