// A small program file of ours (it carries the version marker) for the update download tests.
int main() {
    return 0;
}
