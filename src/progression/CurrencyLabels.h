#pragma once

namespace qm {

class Engine;

// Counts the open scene's coin and gem labels towards the stored totals: the farm hub's, or the
// counter store's. Other scenes show no totals.
void refreshCurrencyLabels(Engine& engine);

} // namespace qm
