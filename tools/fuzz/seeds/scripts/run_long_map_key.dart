// A long map key looked up again and again until the deadline.
main() {
  final s = 'k' * 1000000;
  final m = {};
  var c = 0;
  while (true) {
    m[s] = c++;
  }
}
