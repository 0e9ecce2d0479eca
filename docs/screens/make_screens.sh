#!/usr/bin/env bash
# Draws every scene headless (no display needed) into docs/screens/NAME.png and rewrites the
# page that shows them. Run it after changing a scene:  docs/screens/make_screens.sh [QUILLMEAD]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
game="${1:-$root/build/quillmead}"
if [[ ! -x "$game" ]]; then
  echo "make_screens: no game program at $game (build first, or pass its path)" >&2
  exit 1
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

page="$here/README.md"
# The pages below this line are written by hand beside the scripts that take their pictures
# (docs/screens/*.qms); a rewrite keeps them.
marker='<!-- Written by hand below: make_screens.sh keeps what follows. -->'
{
  echo "# Screens"
  echo
  echo "Every scene as the game draws it, two seconds after it opens on a fresh data folder"
  echo "(seed 7, clock 2026-03-01 09:00). Made by \`docs/screens/make_screens.sh\`, which runs"
  echo "\`quillmead --headless --scene NAME --screenshot NAME.png --at 2\` for each scene in"
  echo "\`assets/scenes/\`; run it again after changing a scene. Beside each, the same scene with"
  echo "\`--art emoji\` (every sprite from the emoji font, as before the art set), in \`emoji/\`."
  echo
} > "$page.tmp"
mkdir -p "$here/emoji"

failed=0
for scene in "$root"/assets/scenes/*.json; do
  name="$(basename "$scene" .json)"
  rm -rf "$data"/*
  shot() {  # ART OUT
    rm -rf "$data"/*
    "$game" --headless --data "$data" --seed 7 --level 1 --clock 2026-03-01T09:00:00 \
      --scene "$name" --art "$1" --screenshot "$2" --at 2 >/dev/null
  }
  if shot set "$here/$name.png" && shot emoji "$here/emoji/$name.png"; then
    echo "$name"
    printf '## %s\n\n<img src="%s.png" width="360" alt="the %s scene"> <img src="emoji/%s.png" width="360" alt="the %s scene drawn with the emoji font">\n\n' \
      "$name" "$name" "$name" "$name" "$name" >> "$page.tmp"
  else
    echo "make_screens: $name did not draw" >&2
    failed=1
  fi
done
# The farm map of a player past its tutorial: the view it opens on (the camera's largest size, so
# also fully zoomed out) and the market across the river, brought into view as a tap does.
farm_script="$(mktemp --suffix=.qms)"
cat > "$farm_script" <<EOS
key set isTutorialActive int 0
restart
wait 2
screenshot $here/farm.png
tap "MarketHandling/counter7"
wait 0.5
screenshot $here/farm_market.png
EOS
rm -rf "$data"/*
if "$game" --headless --data "$data" --seed 7 --level 1 --clock 2026-03-01T09:00:00 \
    --scene home --script "$farm_script" >/dev/null; then
  echo "farm"
  printf '## the farm map\n\n<img src="farm.png" width="360" alt="the farm as it opens, at its widest view"> <img src="farm_market.png" width="360" alt="the market across the river">\n\n' >> "$page.tmp"
else
  echo "make_screens: the farm views did not draw" >&2
  failed=1
fi
rm -f "$farm_script"
# Pictures of scenes that no longer exist go too; those the prompt scripts here take stay.
for png in "$here"/*.png; do
  [[ -e "$png" ]] || continue
  case "$(basename "$png")" in farm.png | farm_market.png) continue ;; esac
  grep -qs "^screenshot docs/screens/$(basename "$png")\$" "$here"/*.qms && continue
  [[ -e "$root/assets/scenes/$(basename "$png" .png).json" ]] || rm -f "$png"
done
for png in "$here"/emoji/*.png; do
  [[ -e "$png" ]] || continue
  [[ -e "$root/assets/scenes/$(basename "$png" .png).json" ]] || rm -f "$png"
done
{
  echo "$marker"
  echo
  [[ -f "$page" ]] && grep -qxF "$marker" "$page" && sed -n "/^${marker//\//\\/}\$/,\$p" "$page" | tail -n +2 | sed '1{/^$/d}'
} >> "$page.tmp"
mv "$page.tmp" "$page"
exit "$failed"
