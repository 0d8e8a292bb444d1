class Logger {
  Function _logCallback;

  Logger(this._logCallback);

  void log(dynamic message) {
    _logCallback(message?.toString() ?? 'null');
  }

  void logAll(List<dynamic> messages) {
    for (final msg in messages) {
      _logCallback(msg?.toString() ?? 'null');
    }
  }

  void logWithLabel(String label, dynamic message) {
    _logCallback('$label: ${message?.toString() ?? 'null'}');
  }
}

Logger logger = Logger((message) {});
Function _toolExecutor = (toolName, args) {};

