#!/usr/bin/env bash
# Fails (exit 1, listing file:line) when a designer-numbered widget name such as Edit3, ComboBox6
# or dtp1, or an old form name such as Tfrmjc, appears in the code again. Widgets and forms are
# named by what they are (numberEdit, forwarderPicker, MainWindow).
# Usage: check-names.sh [tree]   (default: the checkout this script belongs to)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

folders=(app appserver bench cmake core dataset protocol reports server tests widgets windows workbook)
# A toolkit class word followed by digits at the start of a name (optionally after m_), any case.
classes='Label|ComboBox|Edit|MaskEdit|DBEdit|Button|BitBtn|SpeedButton|ToolButton|PDJButton|RadioButton'
classes+='|CheckBox|RadioGroup|GroupBox|Panel|ScrollBox|PageControl|TabSheet|Timer|DBGrid|StringGrid'
classes+='|DBNavigator|Memo|TreeView|ListView|ListBox|Splitter|Bevel|Image|DateTimePicker|dtp'
classes+='|StatusBar|ProgressBar|PopupMenu|MenuItem'
pattern="(?<![A-Za-z0-9])(?:m_)?(?i:${classes})[0-9]+|Tfrm[A-Za-z]"

existing=()
for f in "${folders[@]}"; do
    [[ -d $f ]] && existing+=("$f")
done
hits=$( { find "${existing[@]}" -path tests/fuzz/corpus -prune -o -type f \
              \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -print
          echo CMakeLists.txt; } | sort | xargs grep -nP "$pattern" || true)
if [[ -n $hits ]]; then
    echo "Designer-numbered or old form names (name them by what they are):" >&2
    echo "$hits" | cut -c1-200 >&2
    exit 1
fi
