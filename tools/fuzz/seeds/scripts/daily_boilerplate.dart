List<Map<String, dynamic>> calculate_daily_metric(List<Map<String, dynamic>> historicalData, List<Map<String, dynamic>> preCalculatedMetrics) {
  // Your script processes historical data and returns results for all or selected dates
  // Can return single Map: {"fitness": 60.0} or List of Maps for time series
  // 
  // Example: Calculate EWMA fitness progression over time
  // final results = <Map<String, dynamic>>[];
  // double runningFitness = 50.0; // Bootstrap value
  // final alpha = 2.0 / 43.0; // 42-day time constant
  // 
  // for (final dataPoint in historicalData) {
  //   final todayTSS = dataPoint["hr_tss"] ?? 100.0;
  //   runningFitness = (alpha * todayTSS) + ((1.0 - alpha) * runningFitness);
  //   
  //   final result = Map<String, dynamic>.from(dataPoint);
  //   result["fitness"] = runningFitness;
  //   results.add(result);
  // }
  // return results;
  
  return [{"fitness": 60.0, "data_points": historicalData.length}];
}