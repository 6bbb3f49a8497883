-- wrk: the health check, which touches no store (the HTTP path's own cost).
request = function()
  return wrk.format("GET", "/v1/health")
end
