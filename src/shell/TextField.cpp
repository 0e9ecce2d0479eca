/*
 * Edits a line of UTF-8 text that lives in a label; the component keeps no copy, so value() and
 * setValue() go through labelNode() each time. select() takes the engine's text focus, and
 * onTextInput() then rebuilds the text from erasures and typed characters. Without a label the
 * text reads as empty and writes are dropped.
 */
#include "shell/TextField.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"

namespace qm {

namespace {

// Counts the bytes that are not continuation bytes (10xxxxxx): "é" is C3 A9, so it counts as 1.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Pops continuation bytes until a first byte has gone too: for "é", A9 and then C3. An empty
// string stays empty.
void eraseLast(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;  // the first byte of the character
    }
}

} // namespace

void TextField::describe(Fields& f) {
    f.text("defaultText", defaultText);
    f.number("maxLength", maxLength);
}

void TextField::ops(Ops& o) {
    o.add("select", [this](Node*) { select(); });
}

Node* TextField::labelNode() const {
    if (node()->label) return node();
    Node* l = node()->findChild("Label");
    return l && l->label ? l : nullptr;
}

void TextField::awake() {
    // A text already in the label wins over the default.
    if (!labelNode()) logWarn("TextField " + node()->path() + ": no label to show the text in");
    else if (!defaultText.empty() && value().empty()) setValue(defaultText);
}

void TextField::onDisable() {
    if (focused()) engine().setTextFocus(nullptr);
}

bool TextField::focused() const { return engine().textFocus() == this; }

void TextField::select() {
    // Only the first selection clears, so a later tap keeps what was typed, even if it equals the
    // default.
    if (!selectedOnce_ && value() == defaultText) setValue("");
    selectedOnce_ = true;
    engine().setTextFocus(this);
}

std::string TextField::value() const {
    Node* l = labelNode();
    return l ? l->label->text : std::string();
}

void TextField::setValue(const std::string& v) {
    if (Node* l = labelNode()) l->setText(v);
}

void TextField::reset() {
    if (focused()) engine().setTextFocus(nullptr);
    selectedOnce_ = false;
    setValue(defaultText);
}

void TextField::onTextInput(const TextInput& t) {
    std::string v = value();
    // Erasing comes first to make room: with maxLength 5, "Alice" plus one erasure and "x" gives
    // "Alicx".
    for (int i = 0; i < t.erase; ++i) eraseLast(v);
    for (size_t i = 0; i < t.text.size();) {
        unsigned char c = static_cast<unsigned char>(t.text[i]);
        // The first byte tells the length: 41 gives 1, C3 gives 2 (C3 >> 5 is 6), E2 gives 3 (E2
        // >> 4 is 14), the rest 4.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // The limit counts characters, not bytes, and drops the rest of the input once reached. A
        // negative maxLength means no limit, like 0.
        if (maxLength > 0 && utf8Length(v) >= size_t(maxLength)) break;
        if (c >= 0x20) v += t.text.substr(i, len);  // control characters are no text
        i += len;
    }
    setValue(v);
}

} // namespace qm
