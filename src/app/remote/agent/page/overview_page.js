// The overview page's script: language choice, polling of the project list,
// start and stop, and the two dialogs. Its data comes from the JSON element
// "overview-data" that the agent writes into the page.
(function () {
  'use strict';

  var boot = JSON.parse(document.getElementById('overview-data').textContent);
  var languages = boot.languages;
  var icons = boot.icons;
  var storageKey = 'rd-overview-lang';
  var pollIntervalMs = 2000;

  var state = {
    language: boot.language,
    actions: boot.actions,
    statuses: boot.statuses,
    start: boot.start,
    clone: boot.clone,
    stop: boot.stop,
    open: boot.open,
    lastApplied: JSON.stringify(boot.projects)
  };

  function byId(id) {
    return document.getElementById(id);
  }

  // A table's own entry: names that every object inherits ("constructor",
  // "toString", "__proto__") are no entries.
  function own(table, key) {
    return table && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
  }

  function ownText(table, key) {
    var value = own(table, key);
    return typeof value === 'string' ? value : '';
  }

  function isLanguage(code) {
    return typeof code === 'string' && own(languages, code) !== undefined;
  }

  function action(key) {
    return ownText(state.actions, key);
  }

  function firstPart(tag) {
    return String(tag || '').toLowerCase().split('-')[0];
  }

  function chooseLanguage() {
    var fromQuery = firstPart(new URLSearchParams(window.location.search).get('lang'));
    if (isLanguage(fromQuery)) return fromQuery;
    try {
      var stored = window.localStorage.getItem(storageKey);
      if (isLanguage(stored)) return stored;
      // A stored value that is no language of the page is forgotten.
      if (stored !== null) window.localStorage.removeItem(storageKey);
    } catch (e) { /* storage unavailable */ }
    var browser = firstPart(navigator.language);
    if (isLanguage(browser)) return browser;
    return isLanguage(boot.language) ? boot.language : 'de';
  }

  function applyLanguage(language) {
    if (!isLanguage(language)) language = 'de';
    var table = own(languages, language);
    try { window.localStorage.setItem(storageKey, language); } catch (e) { /* storage unavailable */ }
    state.language = language;
    document.documentElement.lang = language;
    document.title = table.title;
    document.querySelectorAll('[data-i18n]').forEach(function (element) {
      var text = ownText(table, element.getAttribute('data-i18n'));
      if (text) element.textContent = text;
    });
    document.querySelectorAll('[data-os]').forEach(function (element) {
      var label = element.querySelector('.os-label');
      if (!label) return;
      var key = element.getAttribute('data-os');
      var text = ownText(table.osNames, key) || ownText(table.osNames, 'other');
      if (text) label.textContent = text;
    });
    state.statuses = table.statuses;
    state.start = table.start;
    state.clone = table.clone;
    state.stop = table.stop;
    state.open = table.open;
    state.actions = table.actions;
    byId('missing-close').setAttribute('aria-label', table.close);
    try { render(JSON.parse(state.lastApplied)); } catch (e) { /* keep the cards */ }
  }

  function showError(text) {
    var line = byId('message');
    line.textContent = text;
    line.classList.add('error');
  }

  function clearMessage() {
    var line = byId('message');
    line.textContent = '';
    line.classList.remove('error');
  }

  function isWebUrl(text) {
    try {
      var url = new URL(text);
      return (url.protocol === 'http:' || url.protocol === 'https:') && url.host !== '';
    } catch (e) {
      return false;
    }
  }

  function iconElement(name) {
    var holder = document.createElement('span');
    holder.innerHTML = ownText(icons, name);
    return holder.firstChild || document.createTextNode('');
  }

  function button(style, iconName, label, onClick) {
    var element = document.createElement('button');
    element.type = 'button';
    element.className = 'btn ' + style;
    element.appendChild(iconElement(iconName));
    var text = document.createElement('span');
    text.textContent = label;
    element.appendChild(text);
    element.addEventListener('click', onClick);
    return element;
  }

  function trimmedTools(tools) {
    return (Array.isArray(tools) ? tools : [])
      .map(function (tool) { return String(tool).trim(); })
      .filter(function (tool) { return tool !== ''; });
  }

  function actionElements(project) {
    var elements = [];
    var slug = String(project.projectSlug || '');
    var id = String(project.projectId || '');
    var name = String(project.projectName || '');
    var needsClone = project.needsClone === true;
    var iconName = needsClone ? 'clone' : 'play';
    var label = needsClone ? state.clone : state.start;
    var missing = Array.isArray(project.missingDependencies) ? project.missingDependencies : [];
    if (project.status === 'running') {
      elements.push(button('btn-danger', 'stop', state.stop, function () { stopProject(slug, id); }));
    } else if (missing.length === 0) {
      elements.push(button('btn-success', iconName, label, function () {
        startProject(slug, id, needsClone, name);
      }));
    } else {
      var disabled = button('btn-disabled', iconName, label, function () {
        showMissing(name, trimmedTools(missing));
      });
      disabled.setAttribute('aria-disabled', 'true');
      elements.push(disabled);
    }
    var remoteUrl = String(project.remoteUrl || '').trim();
    if (project.status === 'running' && remoteUrl !== '' && isWebUrl(remoteUrl)) {
      var link = document.createElement('a');
      link.className = 'btn btn-open';
      link.href = remoteUrl;
      link.target = '_blank';
      link.rel = 'noopener noreferrer';
      link.appendChild(iconElement('open'));
      var text = document.createElement('span');
      text.textContent = state.open;
      link.appendChild(text);
      elements.push(link);
    }
    return elements;
  }

  function render(projects) {
    var cards = document.querySelectorAll('#project-grid .card');
    projects.forEach(function (project) {
      var card = null;
      cards.forEach(function (candidate) {
        if (!card && candidate.getAttribute('data-project-id') === String(project.projectId)) card = candidate;
      });
      if (!card) return;
      var status = String(project.status || '');
      var lower = status.toLowerCase();
      var statusLine = card.querySelector('[data-role="status"]');
      if (statusLine) {
        statusLine.textContent = ownText(state.statuses, lower) || status || '';
        statusLine.className = 'status';
        if (lower === 'running' || lower === 'starting' || lower === 'error') statusLine.classList.add(lower);
      }
      var area = card.querySelector('[data-role="actions"]');
      if (area) {
        area.textContent = '';
        actionElements(project).forEach(function (element) { area.appendChild(element); });
      }
    });
  }

  function loadingOpen() {
    return !byId('loading-dialog').hidden;
  }

  function openLoading(title, message) {
    byId('loading-title').textContent = title;
    byId('loading-message').textContent = message;
    byId('loading-dialog').hidden = false;
  }

  function closeLoading() {
    byId('loading-dialog').hidden = true;
  }

  function poll() {
    if (loadingOpen()) return;
    fetch('/api/overview/projects', { cache: 'no-store', headers: { 'Accept-Language': state.language } })
      .then(function (response) {
        if (!response.ok) {
          showError(action('agentOffline') || action('failed'));
          return;
        }
        clearMessage();
        return response.json().then(function (data) {
          var projects = data && Array.isArray(data.projects) ? data.projects : [];
          var text = JSON.stringify(projects);
          if (text !== state.lastApplied) {
            state.lastApplied = text;
            render(projects);
          }
        });
      })
      .catch(function () { /* offline for a moment: the next poll tries again */ });
  }

  function sendProjectRequest(slug, id, verb) {
    return fetch('/api/agent/projects/' + encodeURIComponent(slug) + '/' + verb, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Accept-Language': state.language },
      body: JSON.stringify({ projectId: id })
    }).then(function (response) {
      if (!response.ok) {
        return response.text().then(function (text) {
          closeLoading();
          showError(text || action('failed'));
        });
      }
      closeLoading();
      poll();
    }, function () {
      closeLoading();
      showError(action('agentOffline') || action('failed'));
    });
  }

  function startProject(slug, id, needsClone, name) {
    clearMessage();
    if (needsClone) {
      openLoading(action('cloneInProgressTitle'),
        action('cloneInProgressMessage').split('{project}').join(name || slug));
    }
    return sendProjectRequest(slug, id, 'start');
  }

  function stopProject(slug, id) {
    clearMessage();
    return sendProjectRequest(slug, id, 'stop');
  }

  function showMissing(name, tools) {
    byId('missing-title').textContent = action('missingDependenciesTitle') || action('missingDependencies');
    byId('missing-body').textContent = (action('missingDependenciesBody') || action('missingDependencies'))
      .split('{project}').join(name || '');
    var list = byId('missing-list');
    list.textContent = '';
    var hint = action('missingDependenciesInstallHint');
    var names = Array.isArray(tools) ? tools : [];
    if (names.length === 0) {
      var only = document.createElement('li');
      only.textContent = action('missingDependencies');
      list.appendChild(only);
    }
    names.forEach(function (tool) {
      var item = document.createElement('li');
      var toolName = document.createElement('strong');
      toolName.textContent = tool;
      item.appendChild(toolName);
      if (hint) {
        var hintText = document.createElement('span');
        hintText.className = 'hint';
        hintText.textContent = hint;
        item.appendChild(hintText);
      }
      list.appendChild(item);
    });
    byId('missing-dialog').hidden = false;
  }

  function closeMissing() {
    byId('missing-dialog').hidden = true;
  }

  window.overviewStart = startProject;
  window.overviewStop = stopProject;
  window.overviewShowMissing = showMissing;

  byId('missing-close').addEventListener('click', closeMissing);
  byId('missing-dialog').addEventListener('click', function (event) {
    if (event.target === event.currentTarget) closeMissing();
  });

  applyLanguage(chooseLanguage());
  poll();
  window.setInterval(poll, pollIntervalMs);
})();
