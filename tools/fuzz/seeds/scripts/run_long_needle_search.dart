// Needles that make a naive text search take length × length.
main() {
  final s = 'a' * 1000000;
  return [s.indexOf('b' + 'a' * 400000), s.lastIndexOf('a' * 400000 + 'b'), s.contains('b' + 'a' * 400000)];
}
