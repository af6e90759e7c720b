namespace qel {
namespace {
int helper() { return 2; }
}  // namespace
}  // namespace qel
