// Linked with one layer whole and the layers below it only: a layer that calls into a layer above
// it leaves an undefined reference here, and the build fails.
int main() {
    return 0;
}
