# A copy of the test prefix set to another display scale, for the scripts that
# run the programs at 120, 144 or 192 dpi (scripts/wine-dpi.sh says how Wine
# takes it). Sourced after common.bash (or wizard.bash), once e2e_workdir has
# made $E2E_DIR.

# dpi_prefix DPI: the wine calls that follow go to a copy of the prefix at DPI
# dots per inch, with a server of its own, stopped when the script ends.
dpi_prefix() {
    local dpi=$1
    E2E_DPI=$dpi
    export QN_E2E_DPI=$dpi
    E2E_MAIN_PREFIX=${E2E_MAIN_PREFIX:-$WINEPREFIX}
    E2E_DPI_PREFIX=$E2E_DIR/wine-dpi-$dpi
    # Wine replaces its registry files by renaming, so a copy while the main
    # prefix's server runs holds each file whole.
    cp -a "$E2E_MAIN_PREFIX" "$E2E_DPI_PREFIX"
    "$QN_SOURCE_DIR/scripts/wine-dpi.sh" "$E2E_DPI_PREFIX" "$dpi"
    export WINEPREFIX=$E2E_DPI_PREFIX
    wineserver -p >/dev/null 2>&1
    E2E_DPI_SERVERS+=("$E2E_DPI_PREFIX")
    trap dpi_cleanup EXIT
    local seen
    seen=$("$WINE" "${QN_E2E_HELPER:?path of qn_e2e_helper.exe}" system-dpi </dev/null 2>/dev/null | tr -d '\r')
    [ "$seen" = "$dpi" ] || fail "the copy of the prefix set to $dpi dpi runs programs at '$seen' dpi"
}

# dpi_main_prefix: back to the test prefix itself.
dpi_main_prefix() {
    export WINEPREFIX=${E2E_MAIN_PREFIX:-$WINEPREFIX}
    E2E_DPI=96
    export QN_E2E_DPI=96
}

E2E_DPI_SERVERS=()

# At the end the machine is cleaned up on whichever prefix is current, then
# each copy's server is stopped and waited for before its folder goes.
dpi_cleanup() {
    local pid prefix
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    e2e_machine_cleanup
    E2E_RESTORE_D= E2E_TOUCHES_MACHINE=
    for prefix in "${E2E_DPI_SERVERS[@]}"; do
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    done
    e2e_cleanup
}

