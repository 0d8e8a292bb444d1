import 'dart:math';
main() {
  var a = 9223372036854775807 + 1;
  var b = [1 / 0, -7 % 3, 7 ~/ 2, 5 / 2, 1e21, 0.1 + 0.2, pow(2, 10), sqrt(2), -0.0];
  return '$a ${b.map((x) => x.toString()).join(',')} ${3.14159.toStringAsFixed(2)} ${int.parse('42')}';
}
