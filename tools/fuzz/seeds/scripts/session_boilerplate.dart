dynamic calculate_session_metric(Map<String, dynamic> session, List<Map<String, dynamic>> preCalculatedMetrics) {
  // Your script here - access current session data and historical metrics
  // Example: Calculate 7-day moving average HRV
  // var totalHRV = 0.0;
  // var count = 0;
  // for (final metric in preCalculatedMetrics) {
  //   if (metric["hrv_7day"] != null) {
  //     totalHRV += metric["hrv_7day"];
  //     count++;
  //   }
  // }
  // final avgHRV = count > 0 ? totalHRV / count : 0.0;
  return {"session_metric": session["distance"] ?? 0};
}