// A small program file of ours for the update download tests: it carries the version marker of a
// newer version than the tests' running program (the marker's prefix is the one FileVersionOf reads).
[[gnu::used]] static const char versionMarker[] = "QADREX_FILEVERSION[" QADREX_TEST_PAYLOAD_VERSION "]";

int main() {
    return versionMarker[0] == '\0' ? 1 : 0;
}
