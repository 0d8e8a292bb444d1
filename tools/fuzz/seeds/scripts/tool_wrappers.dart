Future<dynamic> metric_query({
    required List<String> metrics,
    Map<String, dynamic>? dateRange,
    List<Map<String, dynamic>>? filters,
    String? rollupType,
    String? rollupTimeframe,
    int? limit,
    String? orderBy,
    String? orderDirection,
  }) async {
  final args = <String, dynamic>{};
      args['metrics'] = metrics;
if (dateRange != null) args['dateRange'] = dateRange;
if (filters != null) args['filters'] = filters;
if (rollupType != null) args['rollupType'] = rollupType;
if (rollupTimeframe != null) args['rollupTimeframe'] = rollupTimeframe;
if (limit != null) args['limit'] = limit;
if (orderBy != null) args['orderBy'] = orderBy;
if (orderDirection != null) args['orderDirection'] = orderDirection;
  return await _toolExecutor('metric_query', args);
}

Future<dynamic> kestrun_query({
    required List<String> metrics,
    Map<String, dynamic>? dateRange,
    List<Map<String, dynamic>>? filters,
    String? rollupType,
    String? rollupTimeframe,
    int? limit,
    String? orderBy,
    String? orderDirection,
  }) async {
  final args = <String, dynamic>{};
      args['metrics'] = metrics;
if (dateRange != null) args['dateRange'] = dateRange;
if (filters != null) args['filters'] = filters;
if (rollupType != null) args['rollupType'] = rollupType;
if (rollupTimeframe != null) args['rollupTimeframe'] = rollupTimeframe;
if (limit != null) args['limit'] = limit;
if (orderBy != null) args['orderBy'] = orderBy;
if (orderDirection != null) args['orderDirection'] = orderDirection;
  return await _toolExecutor('kestrun_query', args);
}

Future<dynamic> list_metrics({
    String? metric,
    String? domain,
    String? integration,
    bool? onlyAvailable,
    String? search,
  }) async {
  final args = <String, dynamic>{};
      if (metric != null) args['metric'] = metric;
if (domain != null) args['domain'] = domain;
if (integration != null) args['integration'] = integration;
if (onlyAvailable != null) args['onlyAvailable'] = onlyAvailable;
if (search != null) args['search'] = search;
  return await _toolExecutor('list_metrics', args);
}

Future<dynamic> get_users_metrics({
    String? metric,
    String? domain,
    String? integration,
    bool? onlyAvailable,
    String? search,
  }) async {
  final args = <String, dynamic>{};
      if (metric != null) args['metric'] = metric;
if (domain != null) args['domain'] = domain;
if (integration != null) args['integration'] = integration;
if (onlyAvailable != null) args['onlyAvailable'] = onlyAvailable;
if (search != null) args['search'] = search;
  return await _toolExecutor('get_users_metrics', args);
}

Future<dynamic> list_tags() async {
  return await _toolExecutor('list_tags', {});
}

Future<dynamic> get_users_tags() async {
  return await _toolExecutor('get_users_tags', {});
}

Future<dynamic> create_tag({
    required String name,
    String? color,
    String? integration,
  }) async {
  final args = <String, dynamic>{};
      args['name'] = name;
if (color != null) args['color'] = color;
if (integration != null) args['integration'] = integration;
  return await _toolExecutor('create_tag', args);
}

Future<dynamic> assign_tag({
    required String tagId,
    List<String>? dates,
    List<String>? sessionIds,
    List<String>? templateIds,
    String? comment,
  }) async {
  final args = <String, dynamic>{};
      args['tagId'] = tagId;
if (dates != null) args['dates'] = dates;
if (sessionIds != null) args['sessionIds'] = sessionIds;
if (templateIds != null) args['templateIds'] = templateIds;
if (comment != null) args['comment'] = comment;
  return await _toolExecutor('assign_tag', args);
}

Future<dynamic> remove_tag({
    required String tagId,
    List<String>? dates,
    List<String>? sessionIds,
    List<String>? templateIds,
  }) async {
  final args = <String, dynamic>{};
      args['tagId'] = tagId;
if (dates != null) args['dates'] = dates;
if (sessionIds != null) args['sessionIds'] = sessionIds;
if (templateIds != null) args['templateIds'] = templateIds;
  return await _toolExecutor('remove_tag', args);
}

Future<dynamic> untag({
    required String tagId,
    List<String>? dates,
    List<String>? sessionIds,
    List<String>? templateIds,
  }) async {
  final args = <String, dynamic>{};
      args['tagId'] = tagId;
if (dates != null) args['dates'] = dates;
if (sessionIds != null) args['sessionIds'] = sessionIds;
if (templateIds != null) args['templateIds'] = templateIds;
  return await _toolExecutor('untag', args);
}

Future<dynamic> get_planned_sessions({
    String? startDate,
    String? endDate,
  }) async {
  final args = <String, dynamic>{};
      if (startDate != null) args['startDate'] = startDate;
if (endDate != null) args['endDate'] = endDate;
  return await _toolExecutor('get_planned_sessions', args);
}

Future<dynamic> list_sport_types() async {
  return await _toolExecutor('list_sport_types', {});
}

Future<dynamic> get_users_sport_types() async {
  return await _toolExecutor('get_users_sport_types', {});
}

Future<dynamic> get_training_session({
    required String sessionId,
  }) async {
  final args = <String, dynamic>{};
      args['sessionId'] = sessionId;
  return await _toolExecutor('get_training_session', args);
}

Future<dynamic> get_training_session_by_id({
    required String sessionId,
  }) async {
  final args = <String, dynamic>{};
      args['sessionId'] = sessionId;
  return await _toolExecutor('get_training_session_by_id', args);
}

Future<dynamic> list_training_templates(Map<String, dynamic> args) async {
  return await _toolExecutor('list_training_templates', args);
}

Future<dynamic> list_scheduled_sessions(Map<String, dynamic> args) async {
  return await _toolExecutor('list_scheduled_sessions', args);
}

