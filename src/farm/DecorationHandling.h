#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

class KeyValueStore;

// The farm's decorations and statues under "DecorationParent". A decoration is bought once for
// coins and keeps its finished look; a statue is upgraded raw → copper → silver → gold. Both
// open at the level their object's name carries ("<n>_<word>_level<N>"); before that a tap
// shows "Unlock at level N" over the object. The looks are rebuilt from the stored keys at
// every farm start.
class DecorationHandling : public Component {
public:
    static constexpr int kDecorations = 28, kStatues = 4, kStatueTop = 3;
    // Single objects that show their first child once bought (the saw hut, the park entrance,
    // the main entrance), and the two broken fences the tutorial repairs.
    static constexpr int kSawHut = 24, kParkEntrance = 25, kMainEntrance = 27, kFenceSet = 16, kFence = 17;

    std::vector<std::string> statueRawImg, statueCopperImg, statueSilverImg, statueGoldImg;
    std::vector<Node*> allStatue;      // by statue number - 1
    std::vector<Node*> allDecoItems;   // by decoration number - 1
    std::vector<std::string> decoImgsFinal, decoImgsRaw;
    std::string fench1_1, grassPiller;  // the finished second and third parts of the fence set
    Node* BuyDecorate_panel = nullptr;
    static int decoNo;                  // the decoration or statue whose prompt is open; 0 when none
    Node* clickedItem = nullptr;        // the tapped object, set by the farm's tap router
    Node* text_panel = nullptr;         // holds the "UnlockAfter" hint
    bool onces = false;                 // the main entrance moved the tutorial on this farm visit

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void start() override;

    void Open_DecoBuyPrompt(Node* object);
    void Open_DecoBuyPrompt_statue(Node* object);
    void buyClickedItem();
    void buy_StatueItem();
    void close_DecoPanel();
    void resetStatue();

    // The look a statue shows at a level 0..3.
    const std::string& statueLook(int statue, int level) const;

private:
    // What the open prompt offers; a purchase pays only while the store still holds what it
    // showed, so a second tap, or a change made meanwhile, buys nothing.
    enum class Offer { None, Decoration, Statue };
    Offer offer_ = Offer::None;
    int offerIndex_ = 0;
    int offerLevel_ = 0;  // a statue's level when its prompt opened
    Node* hint_ = nullptr;

    KeyValueStore* store() const;
    bool tutorialActive() const;
    bool offerStillHolds(Offer kind) const;
    // Pays `price` coins with `writes` in one save; false (the player told) when the coins are
    // short or the save failed, and then nothing changed.
    bool pay(int price, const std::function<void(KeyValueStore&)>& writes);
    // The decoration or statue an object's name stands for, 0-based; -1 (logged) when none.
    int tableIndex(const Node* object, int last, int* level) const;
    // Start-up and purchase looks (DecorationLooks.cpp).
    void applyDecorationLook(int i, bool bought);
    void setColliders(int i, bool on);
    // The prompt (DecorationPrompt.cpp).
    bool levelOpenOrHint(Node* object, int level);
    void showPrompt(const std::string& current, const std::string& next, Node* look, int price, const std::string& name,
                    const char* buyOp);
    void reset();
    void afterTutorialPurchase(int i);
};

} // namespace qm
