class Point {
  final num x, y;
  static int made = 0;
  Point(this.x, this.y) { made++; }
  Point.origin() : this(0, 0);
  factory Point.diagonal(num v) => Point(v, v);
  num get sum => x + y;
  Point operator +(Point o) => Point(x + o.x, y + o.y);
  bool operator ==(Object o) => o is Point && o.x == x && o.y == y;
  String toString() => 'Point($x, $y)';
}
class Named extends Point {
  String name;
  Named(num x, this.name) : super(x, 1);
  @override
  String toString() => '$name:${super.toString()}';
}
enum Color { red, green }
main() {
  final p = Point(1, 2) + Point.diagonal(3);
  final n = Named(5, 'five');
  return [p, p.sum, Point.origin() == Point(0, 0), n, Point.made, Color.green, Color.values];
}
