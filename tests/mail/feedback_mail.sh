#!/usr/bin/env bash
# The feedback mail end to end: the game, headless, rates two stars and sends its form to a real
# SMTP server on the loopback (Debian's python3-aiosmtpd, STARTTLS and a login required, with a
# throw-away certificate made here). The mail arrives with its subject and sender and the
# password shows in no log. A password file others may read is refused (the mail goes to the
# outbox), and a server that offers no STARTTLS gets nothing.
#   feedback_mail.sh GAME SOURCE_DIR
set -euo pipefail
game=$1
here="$2/tests/mail"
python=/usr/bin/python3
fail() { echo "feedback_mail: $*" >&2; exit 1; }
"$python" -c 'import aiosmtpd' 2>/dev/null || fail "Debian's python3-aiosmtpd is missing (scripts/deps.sh installs it)"
command -v openssl >/dev/null || fail "openssl is missing (scripts/deps.sh installs it)"

work="$(mktemp -d)"
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
  -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" 2>/dev/null
password="pw-$RANDOM-$RANDOM-secret"

# server NAME [--plain]: started in the background; its port in $work/NAME.port when ready.
server() {
  local name=$1; shift
  mkdir -p "$work/$name"
  "$python" "$here/smtp_server.py" "$work/$name" "$work/$name.port" --cert "$work/cert.pem" --key "$work/key.pem" \
    --password "$password" --lifetime 60 "$@" >"$work/$name.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do [[ -e "$work/$name.port" ]] && return 0; sleep 0.1; done
  cat "$work/$name.log" >&2
  fail "the SMTP server $name did not start"
}

# run NAME PORT PASSWORD_MODE: the game sends one feedback mail with these settings.
run() {
  local name=$1 port=$2 mode=$3
  mkdir -p "$work/run-$name"
  printf '%s\n' "$password" > "$work/run-$name/pw"
  chmod "$mode" "$work/run-$name/pw"
  cat > "$work/run-$name/settings.toml" <<EOS
[mail]
server = "127.0.0.1"
port = $port
security = "starttls"
account = "game"
support = "support@quillmead.test"
password_file = "$work/run-$name/pw"
ca_file = "$work/cert.pem"
timeout = 10
EOS
  env -u QUILLMEAD_MAIL_PASSWORD "$game" --headless --verbose --data "$work/run-$name/data" \
    --settings "$work/run-$name/settings.toml" --seed 7 --scene home --script "$here/send_feedback.qms" \
    >"$work/run-$name/game.log" 2>&1 || { cat "$work/run-$name/game.log" >&2; fail "the game's script failed ($name)"; }
  if grep -rqF "$password" "$work/run-$name/game.log" "$work/run-$name/data"; then
    fail "the password shows in the log or the data folder ($name)"
  fi
}

server tls
run sent "$(cat "$work/tls.port")" 600
mail="$work/tls/1.eml"
[[ -e "$mail" ]] || { cat "$work/run-sent/game.log" "$work/tls.log" >&2; fail "no mail reached the server"; }
grep -q $'^Subject: Quillmead/Android\r$' "$mail" || fail "the mail's subject is wrong: $(head -20 "$mail")"
grep -q $'^From: support@quillmead.test\r$' "$mail" || fail "the mail's sender is wrong: $(head -20 "$mail")"
grep -qF "Two stars: the cows are slow" "$mail" || fail "the mail has not the player's text"
[[ "$(cat "$work/tls/1.from")" == "support@quillmead.test" ]] || fail "the envelope's sender is $(cat "$work/tls/1.from")"

run refused "$(cat "$work/tls.port")" 644
[[ ! -e "$work/tls/2.eml" ]] || fail "a mail went with a password file others may read"
grep -q "may be read by others" "$work/run-refused/game.log" || fail "the refused password file is not named in the log"
ls "$work/run-refused/data/outbox/"*.eml >/dev/null 2>&1 || fail "the refused mail is not in the outbox"

server plain --plain
run plain "$(cat "$work/plain.port")" 600
[[ -z "$(ls -A "$work/plain")" ]] || fail "a mail went to a server that offers no STARTTLS"
echo "feedback_mail: a mail reached the local server over STARTTLS; a readable password file and a server without TLS got none"
