Map<String, dynamic> hr_tss(Map<String, dynamic> session) {
  // Heart-rate training stress score with zone scaling.
  final double durationSeconds = (session["garmin.training.duration"] ?? 0).toDouble();
  final double averageHr = (session["garmin.training.hr_average"] ?? 0).toDouble();
  const double thresholdHr = 155.0;
  const double maxHr = 190.0;

  final durationHours = durationSeconds / 3600.0;
  double intensityFactor = averageHr / thresholdHr;
  if (intensityFactor <= 0.82) {
    intensityFactor *= 0.64;
  } else if (intensityFactor <= 0.89) {
    intensityFactor *= 0.76;
  } else if (intensityFactor <= 0.94) {
    intensityFactor *= 0.84;
  } else {
    intensityFactor *= 0.92;
  }
  final intensityPercent = (averageHr / maxHr) * 100;
  final score = durationHours * intensityFactor * intensityFactor * 100;
  final hrReserve = maxHr - averageHr;
  final scorePerHour = durationHours > 0 ? score / durationHours : 0.0;

  return {
    'custom.hr_tss': score,
    'duration_hours': durationHours,
    'average_hr': averageHr,
    'custom.threshold_hr': thresholdHr,
    'intensity_factor': intensityFactor,
    'intensity_percent': intensityPercent,
    'hr_reserve': hrReserve,
    'custom.tss_per_hour': scorePerHour,
  };
}
