#!/usr/bin/env bash
# Plants names in a small tree and checks what scripts/check-names.sh reports.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-names.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# expect <exit code> <file> <text>: a tree holding only that file gives that exit code.
expect() {
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$(dirname "$2")"
    printf '%s\n' "$3" >"$tree/$2"
    local out rc
    out=$(bash "$script" "$tree" 2>&1)
    rc=$?
    if [[ $rc -ne $1 ]]; then
        echo "FAIL: $2: '$3' gave exit $rc, expected $1"
        failures=$((failures + 1))
    elif [[ $1 -eq 1 && $out != *"$2:1:"* ]]; then
        echo "FAIL: $2: '$3' not listed as file:line: $out"
        failures=$((failures + 1))
    fi
}

expect 1 windows/main/intab.h 'QLineEdit* Edit3;'
expect 1 app/login/loginwindow.cpp 'connect(BitBtn1, &QPushButton::clicked, this, &LoginWindow::signIn);'
expect 1 widgets/waitwindow.h '    QLabel* m_label1;'
expect 1 tests/widgets/x_test.cpp 'QLabel* image2 = nullptr;'
expect 1 tests/windows/x_test.cpp 'w.inTab->dtp1->setDate(today);'
expect 1 windows/main/CMakeLists.txt 'add_library(x Tfrmjc.cpp)'
expect 1 core/session.h 'struct TfrmLogin;'
expect 1 reports/x.cpp 'box->setObjectName(QStringLiteral("ComboBox6"));'
# Wire and data names, words that merely contain a class word, and files outside the code.
expect 0 server/rdm.cpp 'setProviderName(QStringLiteral("dsp1"));'
expect 0 windows/x.cpp 'QImage photoImage2 = QImage(); int m_timers3 = 0; QString kEdit1;'
expect 0 tests/fuzz/corpus/frame/seed1.cpp 'Edit1 ComboBox2'
expect 0 docs/decisions.md 'The old Edit3 became numberEdit.'
expect 0 windows/x.txt 'Edit3'

[[ $failures -eq 0 ]] && echo "check-names: all cases pass"
exit $((failures > 0))
