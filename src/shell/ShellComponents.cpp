/*
 * Registers component classes with the registry it is given, each under a string that matches its
 * class name. The strings do not follow the classes: renaming a class in C++ leaves its registered
 * name as it was until the string is changed too.
 */
#include "shell/ShellComponents.h"

#include "engine/ComponentRegistry.h"
#include "farm/Farm_UIHandling.h"
#include "shell/MusicOnEnable.h"
#include "shell/SoundController.h"
#include "shell/changeRandomBGSOUND.h"
#include "shell/dovrel_engine.h"
#include "shell/particlesortingorder.h"
#include "shell/saveDATA.h"
#include "shell/storyHandling.h"
#include "shell/TextField.h"
#include "shell/text_layer.h"

namespace qm {

void registerShellComponents(ComponentRegistry& r) {
    r.add<dovrel_engine>("dovrel_engine");
    r.add<saveDATA>("saveDATA");
    r.add<SoundController>("SoundController");
    r.add<changeRandomBGSOUND>("changeRandomBGSOUND");
    r.add<MusicOnEnable>("MusicOnEnable");
    r.add<storyHandling>("storyHandling");
    r.add<TextField>("TextField");
    r.add<text_layer>("text_layer");
    r.add<particlesortingorder>("particlesortingorder");
    // Only until the farm registers its own components; it moves there then.
    r.add<Farm_UIHandling>("Farm_UIHandling");
}

} // namespace qm
