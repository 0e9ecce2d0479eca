#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

// A text field: tapped (its button calls `select`) it takes the keyboard's text focus and the
// typed text shows in its label (the node's own, else its child "Label"). It starts with
// `defaultText` ("Enter Name"), which the first selection clears; `maxLength` characters at
// most (0: no limit).
class TextField : public Component {
public:
    std::string defaultText;
    int maxLength = 0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDisable() override;
    void onTextInput(const TextInput& t) override;

    void select();
    bool focused() const;
    std::string value() const;
    void setValue(const std::string& v);
    // Back to its default text, cleared again by the next selection.
    void reset();

private:
    Node* labelNode() const;
    bool selectedOnce_ = false;
};

} // namespace qm
