# Sourced by the scripts that run Windows programs (after steps.sh). Gives
# them a Wine prefix of their own, build/wine-prefix unless WINEPREFIX is set,
# creating it on first use, and one persistent Wine server with its services
# for the whole script, started apart from any pipe the programs' output goes
# into (services started by the first program would inherit that pipe and
# hold it open). At exit it stops that server only, and only if this script
# started it: other prefixes, and a server that was already running, are
# left alone.
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}
export WINEDEBUG=-all

create_wine_prefix() {
  # wineboot leaves a short-lived server behind; waiting for it to end lets
  # the persistent one below be this script's own.
  mkdir -p "$(dirname "$WINEPREFIX")" &&
    WINEARCH=win64 wineboot --init && wineserver -w
}

# Both Windows suites run in a 64-bit (WoW64) prefix. One made before wine64
# was installed is 32-bit only: the scripts' own is made anew, one the user
# named is left alone and said to be unfit.
if [[ -f $WINEPREFIX/system.reg ]] &&
  ! grep -q '^#arch=win64' "$WINEPREFIX/system.reg"; then
  if [[ $WINEPREFIX != "$PWD/build/wine-prefix" ]]; then
    echo "$script_name: $WINEPREFIX is a 32-bit Wine prefix; the 64-bit" \
      "tests need a 64-bit one (unset WINEPREFIX to use the scripts' own)" >&2
    exit 1
  fi
  echo "remaking the 32-bit Wine prefix $WINEPREFIX as a 64-bit one"
  rm -rf "$WINEPREFIX"
fi
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "creating the Wine prefix $WINEPREFIX"
  step "creating the Wine prefix $WINEPREFIX" create_wine_prefix
fi

wine_server_status=0
wineserver -p </dev/null >/dev/null 2>&1 || wine_server_status=$?
case $wine_server_status in
0) at_exit 'wineserver -k >/dev/null 2>&1 || true' ;;
2) ;; # a server for this prefix is running already: use it, leave it be
*)
  echo "$script_name: starting the Wine server for $WINEPREFIX failed" \
    "(exit $wine_server_status)" >&2
  exit 1
  ;;
esac
step "starting Wine's services" wine cmd /c exit
