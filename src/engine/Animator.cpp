/*
 * Turns JSON keyframes into clips and lays them over a node's transform and alpha. playAnimation()
 * resolves a state to a clip, records the node's resting values and registers the node with its
 * engine; applyAnimator() advances the time, samples the clip and writes values relative to that
 * rest. The animator kept on the node caches the clip pointer, tagged with the library's load
 * number, and the last sampled values, so a reload or a new time makes it look up or sample again.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/AssetDb.h"
#include "engine/DataReader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

bool AnimationLibrary::loadFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readTextFile(path, text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return loadText(text, error);
}

bool AnimationLibrary::loadText(const std::string& text, std::string* error) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "animation clips are not a JSON object";
        return false;
    }
    // Every problem is listed; a clips file with any is not taken (the clips stay as they were).
    std::vector<std::string> problems;
    std::unordered_map<std::string, AnimClip> clips;
    for (auto& [name, def] : doc.items()) {
        DataReader read(&problems, "anims.json: clip " + name);
        if (!def.is_object()) {
            read.problem("", "is not an object");
            continue;
        }
        AnimClip clip;
        clip.name = name;
        clip.duration = read.number(def, "duration", 0.f);
        clip.loop = read.flag(def, "loop", false);
        clip.unscaled = read.flag(def, "unscaled", false);
        if (const nlohmann::json* keys = read.array(def, "keys")) {
            for (size_t i = 0; i < keys->size(); ++i) {
                const auto& k = (*keys)[i];
                DataReader kr = read.in("keys").at(i);
                if (!k.is_object()) {
                    kr.problem("", "is not an object");
                    continue;
                }
                AnimKey key;
                if (!kr.has(k, "t")) kr.problem("t", "is missing");
                key.t = kr.number(k, "t", 0.f);
                // An absent field stays unset, which differs from 0: sample() skips a key without
                // the field but uses one that sets it to 0.
                auto opt = [&](const char* f, std::optional<float>& dst) {
                    if (kr.has(k, f)) dst = kr.number(k, f, 0.f);
                };
                opt("scale", key.scale);
                opt("sx", key.sx);
                opt("sy", key.sy);
                opt("x", key.x);
                opt("y", key.y);
                opt("alpha", key.alpha);
                opt("rot", key.rot);
                // This order fixes the bit numbers that applyAnimator() uses in kFields and
                // value(), so the three must change together. A key with x and alpha sets bits 3
                // and 5, giving 40.
                const std::optional<float>* values[] = {&key.scale, &key.sx, &key.sy, &key.x, &key.y, &key.alpha, &key.rot};
                for (unsigned b = 0; b < 7; ++b)
                    if (values[b]->has_value()) clip.animated |= 1u << b;
                clip.keys.push_back(key);
            }
        }
        // sample() stops at the first key at or after its time, so it needs the keys in time
        // order.
        std::sort(clip.keys.begin(), clip.keys.end(), [](auto& a, auto& b) { return a.t < b.t; });
        // Without a positive duration the clip lasts until its last key: keys at 0 and 0.4 give
        // 0.4.
        if (clip.duration <= 0 && !clip.keys.empty()) clip.duration = clip.keys.back().t;
        clips[name] = std::move(clip);
    }
    if (!problems.empty()) {
        if (error) {
            *error = std::to_string(problems.size()) + " problem(s) in the animation clips";
            for (auto& p : problems) *error += "\n  " + p;
        }
        return false;
    }
    // The old clips die here, and with them the pointers find() gave out; the new load number is
    // how applyAnimator() notices.
    clips_ = std::move(clips);
    // One counter serves all libraries, so two of them cannot share a load number; 0 is left for a
    // library that has loaded nothing.
    static std::atomic<unsigned long> loads{0};
    load_ = ++loads;
    return true;
}

const AnimClip* AnimationLibrary::find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> AnimationLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, c] : clips_) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

static std::string clipFor(const AnimatorPart& a, const std::string& state) {
    auto it = a.states.find(state);
    return it == a.states.end() ? state : it->second;
}

bool playAnimation(Node* node, const std::string& state, const AnimationLibrary& lib) {
    if (!node) return false;
    if (!node->animator) node->animator.emplace();
    auto& a = *node->animator;
    std::string clip = clipFor(a, state);
    // Checked before the animator's clip changes, so an unknown state leaves a running animation
    // going.
    if (!lib.find(clip)) {
        logWarn("animation clip missing: " + clip + " on " + node->path());
        return false;
    }
    // Taken only while no base is held. Taking it again in mid-clip would make the animated pose
    // the new rest: a node of scale 1 caught at 1.2 would grow with each replay.
    if (!a.haveBase) {
        a.haveBase = true;
        a.basePos = node->transform.pos;
        a.baseScale = node->transform.scale;
        a.baseRot = node->transform.rot;
        a.baseAlpha = node->alpha;
    }
    a.clip = clip;
    a.time = 0;
    a.playing = true;
    if (Engine* e = node->engine()) e->trackAnimated(node);
    // A step of zero writes the first pose at once rather than at the next advance.
    applyAnimator(*node, lib, 0, 0);
    return true;
}

bool animationPlaying(const Node* node) { return node && node->animator && node->animator->playing; }

namespace {
// Interpolates linearly between the neighbouring keys that set the field: 0 at time 0 and 10 at
// time 1 give 2.5 at 0.25. Before the first such key its value holds, and after the last one that
// value holds. `found` stays as it was when no key sets the field.
float sample(const AnimClip& clip, float t, std::optional<float> AnimKey::*field, bool& found) {
    const AnimKey* prev = nullptr;
    for (auto& k : clip.keys) {
        if (!(k.*field)) continue;
        if (k.t >= t) {
            found = true;
            if (!prev || k.t == prev->t) return *(k.*field);
            float u = (t - prev->t) / (k.t - prev->t);
            return *(prev->*field) + (*(k.*field) - *(prev->*field)) * u;
        }
        prev = &k;
    }
    if (prev) {
        found = true;
        return *(prev->*field);
    }
    return 0;
}
} // namespace

void applyAnimator(Node& node, const AnimationLibrary& lib, float gameDt, float realDt) {
    if (!node.animator || node.animator->clip.empty()) return;
    auto& a = *node.animator;
    const AnimClip* clip = a.found;
    // The load number is compared before the clip's name is read, because after a reload the
    // cached pointer may refer to a destroyed clip.
    if (!clip || a.foundLoad != lib.load() || clip->name != a.clip) {
        clip = lib.find(a.clip);
        a.found = clip;
        a.foundLoad = lib.load();
        // A new clip may sit at the old one's address, so the pointer comparison below could not
        // tell them apart without this.
        a.sampledOf = nullptr;
    }
    if (!clip) return;
    if (a.playing) {
        a.time += clip->unscaled ? realDt : gameDt;
        if (clip->duration > 0 && a.time >= clip->duration) {
            // Keeps the overshoot, so a loop does not drift: 0.6 in a clip of 0.5 goes on from
            // 0.1.
            if (clip->loop) a.time = std::fmod(a.time, clip->duration);
            else {
                // Stopping exactly at the end lets the sampling below still produce the final
                // pose.
                a.time = clip->duration;
                a.playing = false;
            }
        }
    }
    // A finished clip keeps its time, so later calls reuse the samples but still write them to the
    // node.
    if (a.sampledOf != clip || a.sampledAt != a.time) {
        static constexpr std::optional<float> AnimKey::*kFields[7] = {&AnimKey::scale, &AnimKey::sx, &AnimKey::sy,
                                                                     &AnimKey::x,     &AnimKey::y,  &AnimKey::alpha,
                                                                     &AnimKey::rot};
        a.sampledOf = clip;
        a.sampledAt = a.time;
        a.sampledBits = 0;
        for (unsigned bit = 0; bit < 7; ++bit) {
            if (!(clip->animated & (1u << bit))) continue;
            bool f = false;
            a.sampled[bit] = sample(*clip, a.time, kFields[bit], f);
            if (f) a.sampledBits |= 1u << bit;
        }
    }
    // Only what the clip animates is written, so game code may still move the node.
    Transform t = node.transform;
    float alpha = node.alpha;
    auto value = [&](unsigned bit, float& v) {
        if (!(a.sampledBits & (1u << bit))) return false;
        v = a.sampled[bit];
        return true;
    };
    float v = 0;
    // Runs before sx and sy, which replace its result on their axis instead of multiplying it:
    // with base 1, scale 2 and sx 0.5, x ends at 0.5 and y at 2.
    if (value(0, v)) t.scale = {a.baseScale.x * v, a.baseScale.y * v, a.baseScale.z};
    if (value(1, v)) t.scale.x = a.baseScale.x * v;
    if (value(2, v)) t.scale.y = a.baseScale.y * v;
    if (value(3, v)) t.pos.x = a.basePos.x + v;
    if (value(4, v)) t.pos.y = a.basePos.y + v;
    if (value(6, v)) t.rot = a.baseRot + v;
    if (value(5, v)) alpha = a.baseAlpha * v;
    node.transform = t;
    node.alpha = alpha;
}

} // namespace qm
